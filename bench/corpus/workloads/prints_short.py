import sys


def main():
    write = sys.stdout.write
    i = 0
    while i < 300000:
        write("UNIT ")
        write(str(i))
        write("\r\n")
        i = i + 1
    write("RESULT %d\r\n" % i)


main()
