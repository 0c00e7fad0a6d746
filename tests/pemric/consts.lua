local s = "q\"b\\t\tx\200\0\a\b\v\f\r\n~"
local f = {100000.0, -300000.0, 0.5, 1e100, 3.0, 2^63, math.huge}
local r = {g(h())}
