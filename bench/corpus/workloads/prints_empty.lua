local function main()
  local write = io.write
  local i = 0
  while i < 1000000 do
    write("")
    i = i + 1
  end
  write(string.format("RESULT %d\r\n", i))
end
main()
