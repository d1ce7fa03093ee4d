// Gives this otherwise empty source one external symbol, unique per linked program.
int tesselo_test_pch_anchor = 0;
