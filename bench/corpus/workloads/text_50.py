import sys


def main():
    s1, s2 = "ABCDEFGHIJKLMNOPQRSTUVWXY", None
    i = 0
    while i < 1000000:
        s2 = s1 + s1
        if len(s2) != 50:
            break
        i = i + 1
    sys.stdout.write("RESULT %s %d\r\n" % (s2, i))


main()
