-- The mind's geometry on its own, over tiny rooms: the way round the
-- furniture, goals moved out from under it, spots to go to, what the
-- camera shows.
NewFileSystem("<Data>", "../../../data")
require("COMMON.globals")
local Paths = require("Pets.Mind.Paths")
local Sight = require("Pets.Mind.Sight")
local margin = globals.PATHS.margin

local function Near(a, b, what, eps) assert(math.abs(a - b) < (eps or 1e-9), what .. ": " .. a .. " vs " .. b) end

-- A square floor 4 m across with a table 1 m across in the middle:
--
--      z=2 +-------------------+
--          |                   |
--          |  S    [table]   G |     S (-1.5, 0), G (1.5, 0)
--          |                   |
--     z=-2 +-------------------+
--         x=-2                x=2
local room = { walk = {-2, -2, 2, 2}, boxes = { {-0.5, -0.5, 0.5, 0.5} } }

-- The straight way crosses the table: the walk passes two corners of one
-- side, each the margin out from the table, and ends at the goal.
local path = Paths.PathTo(room, -1.5, 0, 1.5, 0)
assert(#path == 3, "round the table: " .. #path)
local side = path[1][2]
Near(math.abs(side), 0.5 + margin, "the corner's z")
Near(path[1][1], -0.5 - margin, "the first corner's x") Near(path[2][1], 0.5 + margin, "the second corner's x")
Near(path[2][2], side, "both corners on one side")
assert(path[3][1] == 1.5 and path[3][2] == 0, "it ends at the goal")
-- A clear way is walked straight; so is one away from the table the cat
-- was pushed against (0.2 m from its edge, inside the margin).
assert(#Paths.PathTo(room, -1.5, 1.5, 1.5, 1.5) == 1, "past the table")
assert(#Paths.PathTo(room, -0.7, 0, -1.5, 1.5) == 1, "away from the table it stands beside")

-- A corridor 2 m wide with a crate wall to wall: no corner lies on the
-- floor, so the walk is given the goal as it is.
--      z=2 +-------+
--          |   G   |
--          [=======]      crate x -1.2..1.2, z -0.2..0.2
--          |   S   |
--     z=-2 +-------+
local corridor = { walk = {-1, -2, 1, 2}, boxes = { {-1.2, -0.2, 1.2, 0.2} } }
path = Paths.PathTo(corridor, 0, -1.5, 0, 1.5)
assert(#path == 1 and path[1][2] == 1.5, "no way round")

-- A goal under the table moves to the nearest side (0.2 m from the right
-- edge: right); with the right of the table out of the picture, to the
-- nearest side that is in it.
local x, z = Paths.ClearOfFurniture(room, 0.3, 0)
Near(x, 0.5 + margin, "nearest side x") Near(z, 0, "nearest side z")
x, z = Paths.ClearOfFurniture(room, 0.3, 0, function(px) return px < 0 end)
Near(x, -0.5 - margin, "seen side x") Near(z, 0, "seen side z")
x, z = Paths.ClearOfFurniture(room, 1.5, 1.5)
assert(x == 1.5 and z == 1.5, "a goal in the open stays")

-- Spots: one on the table is passed over for the next; with nothing in
-- the picture there is none.  The random numbers given in turn map onto
-- the floor the view shows (all of it here).
local draws = { 0.5, 0.5, 0.9, 0.1 }           -- (0, 0) on the table, then (1.6, -1.6)
local i = 0
local function Random() i = i + 1 return draws[i] end
x, z = Paths.RandomSpot(room, nil, Random)
Near(x, 1.6, "spot x") Near(z, -1.6, "spot z")
assert(Paths.RandomSpot(room, function() return false end) == nil, "nothing in sight")
Near(select(2, Paths.KeepOnFloor(room, 0, 3)), 2, "kept on the floor")

-- The camera: a plain projection (y down the screen as z grows), looking
-- at (0, 0).  In sight means feet and head inside the free part of the
-- screen; coming from (0, 2) the cat stops where it is last seen whole.
local sight = globals.SIGHT
local camera = {
    Project = function(px, py, pz) return 400 + 250 * px, 300 + 250 * pz - 150 * py end,
    Target = function() return 0, 0, 0 end,
    Eye = function() return 0, 1.5, 2 end,
}
assert(Sight.InSight(camera, 0, 0) and not Sight.InSight(camera, 0, 1.0), "the buttons' row hides the near floor")
local _, sz = Sight.IntoSight(camera, 0, 2.0)
Near(300 + 250 * sz, sight.bottom, "stops at the picture's edge", 0.01)
-- Without a camera everything is in sight, and a push up the screen goes
-- away from an eye behind the room.
local none = { Project = function() end, Target = function() end, Eye = function() end }
assert(Sight.InSight(none, 99, 99))
local px, pz = Sight.PushDirection(none, 0)
assert(px == 0 and pz == -1, px .. " " .. pz)

RemoveFileSystem("<Data>")
print("mind paths: ok")
