# The end-to-end cases: standard input, then the standard output, standard
# error and exit status that the built program must give for it, on every
# target. In the input, \\xHH stands for the byte HH. On Windows each line on
# standard error ends in CR LF, as text mode writes it; a case that differs
# there further gives any of WINDOWS_OUT, WINDOWS_ERR and WINDOWS_STATUS,
# each in place of its field.

# Results: exactly the digits, no line break, status 0.
decide_case(example "10 2 3 4 5 6\n" "58" "" 0)
decide_case(example_without_line_break "10 2 3 4 5 6" "58" "" 0)
decide_case(negative "-7 1 2 1 5 1\r\n" "4" "" 0)
decide_case(crlf_between_values "10\r\n2\r\n3\r\n4\r\n5\r\n6\r\n" "58" "" 0)
decide_case(smallest "-9223372036854775808 1 -1 1 1 1" "-9223372036854775808" "" 0)
decide_case(wraps_to_zero "-9223372036854775808 1 -1 1 1 -2" "0" "" 0)
decide_case(text_after_six_ignored "1 2 3 4 5 6 7 8" "5" "" 0)
# A failed read of c that met a text still assigns c.
decide_case(c_without_digit "1 2 3 4 5 x" "0" "" 0)
decide_case(c_only_a_sign "1 2 3 4 5 -" "0" "" 0)
decide_case(c_out_of_range "1 2 3 4 5 99999999999999999999" "5" "" 0)

# No result: one line on standard error, status 1.
decide_case(k_zero "1 2 0 4 5 6" "" "decide: k is 0: n cannot be divided by it\n" 1)
decide_case(k_minus_zero "1 2 -000 4 5 6" "" "decide: k is 0: n cannot be divided by it\n" 1)
decide_case(empty "" "" "decide: missing value for n: the input ended after 0 of 6 values\n" 1)
decide_case(white_space_only " \n\t " ""
  "decide: missing value for n: the input ended after 0 of 6 values\n" 1)
decide_case(three_values "1 2 3\n" ""
  "decide: missing value for a: the input ended after 3 of 6 values\n" 1)
decide_case(five_values "1 2 3 4 5" ""
  "decide: missing value for c: the input ended after 5 of 6 values\n" 1)
decide_case(n_not_an_integer "x 2 3 4 5 6" "" "decide: n is not an integer\n" 1)
decide_case(hexadecimal "0x1F 2 3 4 5 6" "" "decide: m is not an integer\n" 1)
decide_case(k_not_an_integer "5 2 x 4 5 6" "" "decide: k is not an integer\n" 1)
decide_case(sign_at_end "1-" "" "decide: m is not an integer\n" 1)
decide_case(raw_bytes_not_echoed "\\x1B[31m\\xFF 2 3 4 5 6" "" "decide: n is not an integer\n" 1)
# Only ASCII digits and white space: not a byte-order mark, nor another script's digit.
decide_case(byte_order_mark "\\xEF\\xBB\\xBF10 2 3 4 5 6" "" "decide: n is not an integer\n" 1)
decide_case(arabic_indic_digit "\\xD9\\xA1 2 3 4 5 6" "" "decide: n is not an integer\n" 1)
decide_case(n_above_max "9223372036854775808 1 2 3 4 5" ""
  "decide: n is out of range: it must lie within -9223372036854775808..9223372036854775807\n" 1)
decide_case(n_below_min "-9223372036854775809 1 2 3 4 5" ""
  "decide: n is out of range: it must lie within -9223372036854775808..9223372036854775807\n" 1)
decide_case(b_out_of_range "1 2 3 4 -99999999999999999999 6" ""
  "decide: b is out of range: it must lie within -9223372036854775808..9223372036854775807\n" 1)

# Ctrl-Z is an ordinary byte, but in Windows' text mode it ends the input:
# right after the sixth value, either way it ends the value.
decide_case(ctrl_z_at_the_end "10 2 3 4 5 6\\x1A" "58" "" 0)
decide_case(ctrl_z "1 2 3\\x1A4 5 6" "" "decide: a is not an integer\n" 1
  WINDOWS_ERR "decide: missing value for a: the input ended after 3 of 6 values\n")
