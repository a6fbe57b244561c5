-- What the camera shows of the floor, over a camera adapter:
--   camera.Project(x, y, z) -> screen x, y   (nil: no picture to ask)
--   camera.Eye() -> x, y, z and camera.Target() -> x, y, z   (nil: unknown)
-- The game's adapter asks the host's camera; the scripts' tests give their
-- own projections.

local M = {}

-- The adapter over the host's camera functions, looked up on every call:
-- the room may gain or lose its camera while the mind lives.
function M.HostCamera(host)
    return {
        Project = function(x, y, z)
            if host.GetScreenPosition then return host.GetScreenPosition(x, y, z) end
        end,
        Eye = function()
            if host.GetCameraPosition then return host.GetCameraPosition() end
        end,
        Target = function()
            if host.GetCameraTarget then return host.GetCameraTarget() end
        end,
    }
end

-- Whether the cat standing at (x, z) would be in the picture (its feet and
-- its head inside the part of the screen the bars leave free); always so
-- where no camera answers.
function M.InSight(camera, x, z)
    local box = globals.SIGHT
    local fx, fy = camera.Project(x, 0, z)
    if not fx then return true end
    local hx, hy = camera.Project(x, box.cat_height, z)
    return fx >= box.left and fx <= box.right and fy <= box.bottom and fy >= box.top
       and hx >= box.left and hx <= box.right and hy >= box.top
end

-- (x, z), or the point nearest it on the way to the spot the camera looks
-- at that is in the picture: the cat coming to the player stops where the
-- player sees it, not under the camera.
function M.IntoSight(camera, x, z)
    if M.InSight(camera, x, z) then return x, z end
    local tx, _, tz = camera.Target()
    if not tx or not M.InSight(camera, tx, tz) then return x, z end
    local lo, hi = 0, 1
    for _ = 1, globals.SIGHT.search_steps do
        local mid = (lo + hi) / 2
        if M.InSight(camera, tx + (x - tx) * mid, tz + (z - tz) * mid) then lo = mid else hi = mid end
    end
    return tx + (x - tx) * lo, tz + (z - tz) * lo
end

-- A direction on the floor as a unit vector, and its right.  The engine's
-- frame is left-handed (its view puts up x forward on the screen's right),
-- so right is (fz, -fx), not the (-fz, fx) of a right-handed frame.
local function Flat(fx, fz)
    local l = math.sqrt(fx * fx + fz * fz)
    if l < 1e-6 then fx, fz, l = 0, -1, 1 end
    fx, fz = fx / l, fz / l
    return fx, fz, fz, -fx
end

-- The camera's view flattened onto the floor: forward (away from the
-- camera) and right.  Without a camera, one behind the room looking in.
function M.Axes(camera)
    local ex, ey, ez = camera.Eye()
    if not ex then ex, ey, ez = 0, 1.5, 2 end
    local tx, ty, tz = camera.Target()
    if not tx then tx, ty, tz = 0, 0, 0 end
    return Flat(tx - ex, tz - ez)
end

-- A push on the screen (0 up, 1 right, 2 down, 3 left) as a direction on
-- the floor: up is away from the camera.
function M.PushDirection(camera, direction)
    local fx, fz, rx, rz = M.Axes(camera)
    if direction == 0 then return fx, fz
    elseif direction == 1 then return rx, rz
    elseif direction == 2 then return -fx, -fz
    else return -rx, -rz end
end

-- The stumble clip for a push along (dx, dz) on a cat facing (fx, fz):
-- the clip names the way the body goes.
function M.StumbleClip(fx, fz, dx, dz)
    local rx, rz
    fx, fz, rx, rz = Flat(fx, fz)
    local ahead, side = dx * fx + dz * fz, dx * rx + dz * rz
    if math.abs(ahead) >= math.abs(side) then
        return ahead >= 0 and "StumbleFront" or "StumbleBack"
    end
    return side >= 0 and "StumbleRight" or "StumbleLeft"
end

return M
