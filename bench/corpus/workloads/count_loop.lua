local function main()
  local i = 0
  while i < 10000000 do
    i = i + 1
  end
  io.write(string.format("RESULT %d\r\n", i))
end
main()
