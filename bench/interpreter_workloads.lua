-- The interpreter benchmark workloads written in Lua: the same work as
-- Interpreter_Workloads.h. Usage: lua5.4 interpreter_workloads.lua [repeats [name]]
-- prints "name<TAB>milliseconds<TAB>answer" for each, the best of the repeats.

local workloads = {}

workloads[#workloads + 1] = {"arith_local", function()
  local s = 0
  for i = 0, 999999 do s = s + (i * 2 - 1) end
  return s
end}

workloads[#workloads + 1] = {"instance_vars", function()
  local self = {}
  self.xx = 0; self.yy = 0
  for i = 0, 299999 do
    self.xx = self.xx + 1
    self.yy = self.yy + self.xx * 2
  end
  return self.yy
end}

workloads[#workloads + 1] = {"array_1d", function()
  local a = {}
  for i = 0, 29999 do a[i] = i end
  local s = 0
  for i = 0, 29999 do s = s + a[i] end
  return s
end}

workloads[#workloads + 1] = {"string_build", function()
  local s = ""
  for i = 0, 9999 do
    local k = 1 + i % 5
    s = s .. tostring(i % 10) .. string.sub("abcdef", k, k)
  end
  return #s
end}

local function fib(n)
  if n < 2 then return n end
  return fib(n - 1) + fib(n - 2)
end
workloads[#workloads + 1] = {"fib_25", function() return fib(25) end}

workloads[#workloads + 1] = {"array_2d", function()
  local g = {}
  for i = 0, 299 do
    g[i] = {}
    for j = 0, 299 do g[i][j] = i + j end
  end
  local s = 0
  for i = 0, 299 do
    for j = 0, 299 do s = s + g[i][j] end
  end
  return s
end}

local repeats = tonumber(arg[1]) or 5
local only = arg[2]
for _, w in ipairs(workloads) do
  if only and w[1] ~= only then goto next_workload end
  local best, answer = math.huge, nil
  for _ = 1, repeats do
    local t0 = os.clock()
    answer = w[2]()
    local t = os.clock() - t0
    if t < best then best = t end
  end
  print(string.format("%s\t%.3f\t%s", w[1], best * 1000, tostring(answer)))
  ::next_workload::
end
