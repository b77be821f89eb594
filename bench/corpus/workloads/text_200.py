import sys


def main():
    s1, s2, s3 = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789ABCDEFGHIJKLMNOXYZ", None, "XYZ"
    i = 0
    while i < 1000000:
        s2 = s1 + s1
        if s2[-3:] != s3:
            break
        i = i + 1
    sys.stdout.write("RESULT %s %d\r\n" % (s2, i))


main()
