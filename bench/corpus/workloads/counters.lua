local function main()
  local i, b, c = 0, 0, 0
  while i < 2000000 do
    b = b + 2
    c = c + 3
    i = i + 1
  end
  io.write(string.format("RESULT %d %d %d\r\n", i, b, c))
end
main()
