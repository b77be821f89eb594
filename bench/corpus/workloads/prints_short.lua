local function main()
  local write = io.write
  local i = 0
  while i < 300000 do
    write("UNIT ")
    write(i)
    write("\r\n")
    i = i + 1
  end
  write(string.format("RESULT %d\r\n", i))
end
main()
