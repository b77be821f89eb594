import sys


def main():
    i = 0
    s1 = None
    while i < 1000000:
        s1 = "ABCDEFGHIJ" + str(i)
        s2 = s1[:8]
        if s2 != "ABCDEFGH" + "":
            break
        i = i + 1
    sys.stdout.write("RESULT %s\r\n" % s1)


main()
