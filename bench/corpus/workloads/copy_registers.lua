local function main()
  local s1, s2, s3 = "STATION 12 READY NOW", nil, nil
  local i = 0
  while i < 1000000 do
    s2 = s1
    s3 = s2
    i = i + 1
  end
  io.write(string.format("RESULT %s\r\n", s3))
end
main()
