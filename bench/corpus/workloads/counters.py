import sys


def main():
    i, b, c = 0, 0, 0
    while i < 2000000:
        b = b + 2
        c = c + 3
        i = i + 1
    sys.stdout.write("RESULT %d %d %d\r\n" % (i, b, c))


main()
