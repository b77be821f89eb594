import sys


def main():
    i = 0

    def inc():
        nonlocal i
        i = i + 1

    while i < 1000000:
        inc()
    sys.stdout.write("RESULT %d\r\n" % i)


main()
