local a, b = ...
local t = {}
t.x = nil
local x = a == 1
local y = a < 5
y = a and b
local function outer()
  local function inner1() end
  local function inner2() end
end
local function last(...) return ... end
return last(...)
