local function main()
  local i = 0
  local s1
  while i < 1000000 do
    s1 = "ABCDEFGHIJ" .. i
    local s2 = s1:sub(1, 8)
    if s2 ~= "ABCDEFGH" .. "" then
      break
    end
    i = i + 1
  end
  io.write(string.format("RESULT %s\r\n", s1))
end
main()
