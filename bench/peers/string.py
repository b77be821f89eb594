def main():
    i = 0
    while i < 1000000:
        s1 = "ABCDEFGHIJ" + str(i)
        s2 = s1[:8]
        if s2 != "ABCDEFGH":
            break
        i = i + 1
    print(s1)
main()
