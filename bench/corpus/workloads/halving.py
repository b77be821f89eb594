import sys


def main():
    a, b, c, i = 7, 0, 0, 0
    while i < 2000000:
        b = b + 3
        c = a + b // 2
        i = i + 1
    sys.stdout.write("RESULT %d\r\n" % c)


main()
