import sys


def main():
    s1, s2 = "APPLE", "APRICOT"
    i = 0
    while i < 1000000:
        if s1 > s2:
            break
        if s2 < s1:
            break
        i = i + 1
    sys.stdout.write("RESULT %d\r\n" % i)


main()
