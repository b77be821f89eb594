import sys


def main():
    write = sys.stdout.write
    i = 0
    while i < 1000000:
        write("")
        i = i + 1
    write("RESULT %d\r\n" % i)


main()
