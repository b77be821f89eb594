local function main()
  local a, b, c, i = 7, 0, 0, 0
  while i < 2000000 do
    b = b + 3
    c = a + (b - b % 2) / 2
    i = i + 1
  end
  io.write(string.format("RESULT %d\r\n", c))
end
main()
