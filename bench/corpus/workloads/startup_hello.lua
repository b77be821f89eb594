local function main()
  local write = io.write
  write("Hello from zqt\r\n")
  local i = 1
  while i < 4 do
    write("  count ")
    write(i)
    write("\r\n")
    i = i + 1
  end
  local function done()
    write("Done.\r\n")
  end
  done()
end
main()
