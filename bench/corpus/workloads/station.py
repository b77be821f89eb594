import os
import re
import sys

REPLIES = {"MEASURE N": "VALUE 0042", "MEASURE H": "VALUE 0077"}


def main():
    write = sys.stdout.write
    readline = sys.stdin.readline
    unit = re.compile(r"U[0-9]{5}").match
    fd = os.open("STATION.LOG", os.O_RDWR | os.O_CREAT, 0o644)
    os.pwrite(fd, bytes(4000 * 40), 0)
    n = passed = 0
    while True:
        write("\x1b[2J\x1b[1;1HTEST STATION - UNIT %d\r\nUnit number? " % (n + 1))
        line = readline().rstrip("\n")
        write(line)
        write("\r\n")
        if line == "END":
            break
        if not unit(line):
            write("Not a unit number\r\n")
            continue
        # The device: a command, then its reply line.
        command = "MEASURE H" if line[-1:] == "9" else "MEASURE N"
        reply = REPLIES.get(command, "")
        if reply[:6] != "VALUE ":
            write("No answer\r\n")
            continue
        value = int(reply[-4:])
        if value > 50:
            text = "%s FAIL %d" % (line, value)
        else:
            text = "%s PASS %d" % (line, value)
            passed = passed + 1
        os.pwrite(fd, text.encode(), n * 40)
        write(text)
        write("\r\n")
        n = n + 1
    os.close(fd)
    write("RESULT %d %d\r\n" % (n, passed))


main()
