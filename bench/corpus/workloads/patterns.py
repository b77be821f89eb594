import re
import sys


def main():
    match = re.compile(r"U[0-9]{5}").match
    i, matched = 0, 0
    while i < 300000:
        s1 = "U" + str(i)
        if match(s1):
            matched = matched + 1
        i = i + 1
    sys.stdout.write("RESULT %d\r\n" % matched)


main()
