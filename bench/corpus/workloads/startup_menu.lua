local function main()
  local write = io.write
  local f = assert(io.open("MENU.DAT", "rb"))
  local data = f:read("*a")
  f:close()
  local function record(r)
    return data:sub(r * 20 + 1, r * 20 + 20):match("^[^%z]*")
  end
  local function frame()
    write("  ------------------------------\r\n")
  end
  write("\27[2J\27[1;1H")
  frame()
  write("  TEST STATION\r\n")
  frame()
  write("  1  MEASURE A UNIT\r\n")
  write("  2  CALIBRATE\r\n")
  write("  3  SHOW THE LOG\r\n")
  write("  4  END\r\n")
  frame()
  write("  OPERATOR ", record(0), "\r\n")
  write("  LINE     ", record(1), "\r\n")
  local settings = 0
  for r = 0, 3 do
    if record(r) ~= "" then
      settings = settings + 1
    end
  end
  write(string.format("  SETTINGS %d\r\n", settings))
  frame()
end
main()
