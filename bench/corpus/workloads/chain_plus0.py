import sys


def main():
    i = 0
    while i < 3000000:
        i = i + 1 + 0
    sys.stdout.write("RESULT %d\r\n" % i)


main()
