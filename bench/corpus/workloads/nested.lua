local function main()
  local i, total = 0, 0
  while i < 1000 do
    local j = 0
    while j < 2000 do
      total = total + 1
      j = j + 1
    end
    i = i + 1
  end
  io.write(string.format("RESULT %d\r\n", total))
end
main()
