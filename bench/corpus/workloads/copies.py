import sys


def main():
    s2 = s3 = s4 = None
    i = 100000
    while i < 600000:
        s1 = "UNIT " + str(i)
        s2 = s1[:3]
        s3 = s1[2:4]
        s4 = s1[-3:]
        i = i + 1
    sys.stdout.write("RESULT %s %s %s\r\n" % (s2, s3, s4))


main()
