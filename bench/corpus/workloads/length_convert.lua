local function main()
  local tostring = tostring
  local i, total = 0, 0
  while i < 500000 do
    local s1 = tostring(i)
    total = total + #s1
    i = i + 1
  end
  io.write(string.format("RESULT %d\r\n", total))
end
main()
