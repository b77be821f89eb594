import sys


def main():
    i, total = 0, 0
    while i < 1000:
        j = 0
        while j < 2000:
            total = total + 1
            j = j + 1
        i = i + 1
    sys.stdout.write("RESULT %d\r\n" % total)


main()
