import sys


def main():
    write = sys.stdout.write
    with open("MENU.DAT", "rb") as f:
        data = f.read()

    def record(r):
        return data[r * 20:r * 20 + 20].split(b"\0", 1)[0].decode()

    def frame():
        write("  ------------------------------\r\n")

    write("\x1b[2J\x1b[1;1H")
    frame()
    write("  TEST STATION\r\n")
    frame()
    write("  1  MEASURE A UNIT\r\n")
    write("  2  CALIBRATE\r\n")
    write("  3  SHOW THE LOG\r\n")
    write("  4  END\r\n")
    frame()
    write("  OPERATOR " + record(0) + "\r\n")
    write("  LINE     " + record(1) + "\r\n")
    settings = sum(1 for r in range(4) if record(r) != "")
    write("  SETTINGS %d\r\n" % settings)
    frame()


main()
