local a, b, c = 1, 2.5, "s"
local t = {10, 20, k = true, [a] = false}
local n, f0, fl = nil, 1.0, false
t.f = a + b - c * 2 / 3 // a % 2 ^ b
t[a] = a & 3 | b ~ 1 << a >> 2
local x = -a, ~a, not a, #t, a .. c
local z, e, w = a > 1, b <= a, t.k or a
local m = a * b / a & b, a - 1.5, a % 2.5, a ^ 3.5, a // 2.5, a | 8, a ~ 9
if a == b or a < b and a <= 5 and a > 3 or a >= 7 then n = t:m(1) end
if a ~= "k" and c then a = b end
for i = 1, 3 do a = a + i end
for k, v in pairs(t) do print(k, v) end
t[1] = "one"
local function up(...)
  a = a + 1
  local s <close> = nil
  do local q = ... return a, ... end
end
local function r0() end
local function r1(p) return p end
local function gv(...v) local i = 2 return v[i] end
global gx = 1
local y = t[b] + t[1] - (a << b) + (1 >> a) + (a + 1.5)
while a do a = r1(nil) end
return up(a, b)
