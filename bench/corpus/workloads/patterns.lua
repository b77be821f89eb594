local function main()
  local find = string.find
  local i, matched = 0, 0
  while i < 300000 do
    local s1 = "U" .. i
    if find(s1, "^U%d%d%d%d%d") then
      matched = matched + 1
    end
    i = i + 1
  end
  io.write(string.format("RESULT %d\r\n", matched))
end
main()
