-- Where the cat may go in a room: the way round the furniture, goals moved
-- out from under it, spots to wander to.  Pure geometry over a layout:
--   walk  = {min x, min z, max x, max z} of the floor the cat may stand on
--   view  = the part of it the camera shows (optional)
--   boxes = furniture footprints {min x, min z, max x, max z}
-- `seen(x, z)`, where asked for, says whether the cat there is in the
-- picture; without one everything is.

local M = {}

local function Tuning() return globals.PATHS end

local function Clamp(v, lo, hi) return math.max(lo, math.min(hi, v)) end

function M.Distance(ax, az, bx, bz)
    local dx, dz = ax - bx, az - bz
    return math.sqrt(dx * dx + dz * dz)
end
local Distance = M.Distance

-- Whether the segment a-b crosses the box grown by `margin`: a slab clip
-- of the segment's parameter.
local function SegmentHitsBox(ax, az, bx, bz, box, margin)
    local t0, t1 = 0, 1
    local d = { bx - ax, bz - az }
    local a = { ax, az }
    for axis = 1, 2 do
        local lo, hi = box[axis] - margin, box[axis + 2] + margin
        if math.abs(d[axis]) < 1e-9 then
            if a[axis] <= lo or a[axis] >= hi then return false end
        else
            local u, v = (lo - a[axis]) / d[axis], (hi - a[axis]) / d[axis]
            if u > v then u, v = v, u end
            if u > t0 then t0 = u end
            if v < t1 then t1 = v end
            if t0 >= t1 then return false end
        end
    end
    return true
end

local function Inside(x, z, box, margin)
    return x > box[1] - margin and x < box[3] + margin and z > box[2] - margin and z < box[4] + margin
end

local function OnFloor(walk, x, z)
    return x >= walk[1] and x <= walk[3] and z >= walk[2] and z <= walk[4]
end

-- How far outside a box a point lies, along the farther axis (0 inside).
local function Outside(x, z, box)
    return math.max(box[1] - x, x - box[3], box[2] - z, z - box[4], 0)
end

-- The boxes a walk keeps out of, each with the margin it keeps: less by a
-- box the cat stands or ends beside (pushed against the sofa, or going to
-- the bed), and none by a box it is inside of, which it could never leave.
local function Obstacles(layout, sx, sz, gx, gz)
    local t = Tuning()
    local out = {}
    for _, box in ipairs(layout.boxes or {}) do
        local margin = math.min(t.margin - t.slack, Outside(sx, sz, box) - t.beside, Outside(gx, gz, box) - t.beside)
        if margin > 0 then out[#out + 1] = { box = box, margin = margin } end
    end
    return out
end

local function Clear(ax, az, bx, bz, boxes)
    for _, o in ipairs(boxes) do
        if SegmentHitsBox(ax, az, bx, bz, o.box, o.margin) then return false end
    end
    return true
end

-- The corners a walk may pass by: each footprint's corners, pushed out by
-- the margin, that lie on the floor and in no other footprint.
local function Corners(layout, boxes)
    local margin = Tuning().margin
    local nodes = {}
    for _, o in ipairs(boxes) do
        local box = o.box
        for _, corner in ipairs({ { box[1], box[2] }, { box[3], box[2] }, { box[1], box[4] }, { box[3], box[4] } }) do
            local x = corner[1] + (corner[1] == box[1] and -margin or margin)
            local z = corner[2] + (corner[2] == box[2] and -margin or margin)
            local free = OnFloor(layout.walk, x, z)
            for _, other in ipairs(boxes) do
                if free and Inside(x, z, other.box, other.margin) then free = false end
            end
            if free then nodes[#nodes + 1] = { x, z } end
        end
    end
    return nodes
end

-- The corners to walk by from (sx, sz) to (gx, gz), ending with the goal;
-- just the goal when the way is clear or no way round is found.
function M.PathTo(layout, sx, sz, gx, gz)
    local boxes = Obstacles(layout, sx, sz, gx, gz)
    if Clear(sx, sz, gx, gz, boxes) then return { { gx, gz } } end
    local nodes = { { sx, sz }, { gx, gz } }
    for _, corner in ipairs(Corners(layout, boxes)) do nodes[#nodes + 1] = corner end
    -- Dijkstra over a few dozen corners: plain loops are enough.
    local cost, from, done = { [1] = 0 }, {}, {}
    while true do
        local best
        for i = 1, #nodes do
            if not done[i] and cost[i] and (not best or cost[i] < cost[best]) then best = i end
        end
        if not best or best == 2 then break end
        done[best] = true
        local a = nodes[best]
        for i = 1, #nodes do
            if not done[i] and Clear(a[1], a[2], nodes[i][1], nodes[i][2], boxes) then
                local c = cost[best] + Distance(a[1], a[2], nodes[i][1], nodes[i][2])
                if not cost[i] or c < cost[i] then cost[i], from[i] = c, best end
            end
        end
    end
    if not cost[2] then return { { gx, gz } } end
    local path, at = {}, 2
    while at ~= 1 do
        table.insert(path, 1, nodes[at])
        at = from[at]
    end
    return path
end

-- The point nearest (x, z) on the walkable floor that keeps the walking
-- margin from every footprint: a goal under the coffee table becomes the
-- spot beside it, on the side the camera shows where there is one.
function M.ClearOfFurniture(layout, x, z, seen)
    local t = Tuning()
    for _ = 1, t.clear_passes do
        local moved = false
        for _, box in ipairs(layout.boxes or {}) do
            if Inside(x, z, box, t.margin - t.slack) then
                local best, bestCost
                for _, p in ipairs({ { box[1] - t.margin, z }, { box[3] + t.margin, z },
                                     { x, box[2] - t.margin }, { x, box[4] + t.margin } }) do
                    if OnFloor(layout.walk, p[1], p[2]) then
                        local cost = Distance(x, z, p[1], p[2])
                                     + ((not seen or seen(p[1], p[2])) and 0 or t.unseen_cost)
                        if not bestCost or cost < bestCost then best, bestCost = p, cost end
                    end
                end
                if best then x, z, moved = best[1], best[2], true end
            end
        end
        if not moved then break end
    end
    return x, z
end

-- Keeps a point inside the walkable floor.
function M.KeepOnFloor(layout, x, z)
    local walk = layout.walk
    return Clamp(x, walk[1], walk[3]), Clamp(z, walk[2], walk[4])
end

local function InBox(layout, x, z, margin)
    for _, box in ipairs(layout.boxes or {}) do
        if Inside(x, z, box, margin) then return true end
    end
    return false
end

-- A spot on the walkable floor, in the picture and clear of the
-- furniture; nil when none was found.  `random` is math.random's shape.
function M.RandomSpot(layout, seen, random)
    local t = Tuning()
    random = random or math.random
    local walk, view = layout.walk, layout.view or layout.walk
    local x0, z0 = math.max(walk[1], view[1]), math.max(walk[2], view[2])
    local x1, z1 = math.min(walk[3], view[3]), math.min(walk[4], view[4])
    for _ = 1, t.spot_tries do
        local x = x0 + random() * (x1 - x0)
        local z = z0 + random() * (z1 - z0)
        if not InBox(layout, x, z, t.spot_margin) and (not seen or seen(x, z)) then return x, z end
    end
    return nil
end

return M
