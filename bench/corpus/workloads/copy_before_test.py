import sys


def main():
    i, c = 0, 0
    while True:
        i = i + 1
        c = i
        if not c < 3000000:
            break
    sys.stdout.write("RESULT %d\r\n" % c)


main()
