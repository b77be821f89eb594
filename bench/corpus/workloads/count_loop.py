import sys


def main():
    i = 0
    while i < 10000000:
        i = i + 1
    sys.stdout.write("RESULT %d\r\n" % i)


main()
