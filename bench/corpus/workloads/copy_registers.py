import sys


def main():
    s1, s2, s3 = "STATION 12 READY NOW", None, None
    i = 0
    while i < 1000000:
        s2 = s1
        s3 = s2
        i = i + 1
    sys.stdout.write("RESULT %s\r\n" % s3)


main()
