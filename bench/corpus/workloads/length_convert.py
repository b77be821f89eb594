import sys


def main():
    i, total = 0, 0
    while i < 500000:
        s1 = str(i)
        total = total + len(s1)
        i = i + 1
    sys.stdout.write("RESULT %d\r\n" % total)


main()
