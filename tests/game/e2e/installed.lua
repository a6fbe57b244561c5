-- An installed game's first run: from the main menu through the kennel to
-- the house with a new kitten.  Prints "E2E house <name>" once
-- the house runs with the pet in it, then quits through the house's menu.
local function Wait(frames)
    for _ = 1, frames do coroutine.yield() end
end

local function InRoom(name)
    local start = QorGetTickCount()
    while GetCurRoomName() ~= name do
        if QorGetTickCount() - start > 30000 then error("never reached " .. name) end
        coroutine.yield()
    end
    Wait(10)
end

local function Click(x, y)
    PostMouse("move", x, y) Wait(1)
    PostMouse("down", x, y) Wait(1)
    PostMouse("up", x, y) Wait(8)
end

local script = coroutine.create(function()
    InRoom("MainMenu")
    Click(400, 240)                                  -- Play
    InRoom("Kennel1")
    Click(400, 510)                                  -- Choose
    InRoom("Kennel2")
    for _, key in ipairs({string.byte("Tig", 1, -1)}) do PostKey(key) Wait(1) end
    PostKey(13)
    InRoom("Kennel3")
    Click(400, 520)                                  -- Go Home
    InRoom("House")
    Wait(30)
    print("E2E house " .. GetPetName())
    Click(710, 560)                                  -- the house's menu
    Click(400, 355)                                  -- its Quit
    Wait(10)
    Click(310, 375)                                  -- Yes
end)

function VornDriverFrame()
    if coroutine.status(script) ~= "suspended" then return end
    local ok, message = coroutine.resume(script)
    if not ok then
        print("E2E FAIL driver: " .. tostring(message))
        _G.Quit()
    end
end
