-- The window a player resizes and makes full screen: the interface keeps
-- its 800x600 layout, scaled into the window with bars, and clicks land
-- where the player sees the buttons.  The first run (E2E_PHASE "first")
-- resizes the window to 1000x400 (bars at the sides, wide enough that a
-- plain stretch would put the next kitten's arrow 140 pixels off; the
-- headless display is 1024x768), adopts a kitten there by clicking that
-- arrow, goes full screen with F11 and back with Alt+Enter,
-- and quits through the house's menu; the second ("again") only says how
-- large the window opened.  Checks print "E2E ok <what>" or "E2E FAIL <what>".
local W, H = 800, 600

local function Check(ok, what)
    print((ok and "E2E ok " or "E2E FAIL ") .. what)
    return ok
end

local function Wait(frames)
    for _ = 1, frames do coroutine.yield() end
end

local function WaitFor(test, what)
    local start = QorGetTickCount()
    while not test() do
        if QorGetTickCount() - start > 20000 then return Check(false, "waited for " .. what) end
        coroutine.yield()
    end
    Wait(5)
    return true
end

-- Where a point of the 800x600 interface is in the window: the frame as
-- large as fits with its proportions, centred.
local function OnScreen(x, y)
    local cw, ch = GetAppWidth(), GetAppHeight()
    local sw, sh = cw, ch
    if cw * H > ch * W then sw = math.floor(ch * W / H) else sh = math.floor(cw * H / W) end
    local left, top = math.floor((cw - sw) / 2), math.floor((ch - sh) / 2)
    return left + math.floor(x * sw / W + 0.5), top + math.floor(y * sh / H + 0.5)
end

local function Click(x, y)
    local cx, cy = OnScreen(x, y)
    PostMouse("move", cx, cy) Wait(1)
    PostMouse("down", cx, cy) Wait(1)
    PostMouse("up", cx, cy) Wait(8)
end

local function InRoom(name)
    return WaitFor(function() return GetCurRoomName() == name end, "room " .. name)
end

local function First()
    InRoom("MainMenu")
    ResizeWindow(1000, 400)
    Check(WaitFor(function() return GetAppWidth() == 1000 and GetAppHeight() == 400 end, "1000x400"),
          "the window is 1000x400")
    Wait(10)
    ScreenCaptureWithUI("<DEFAULT>" .. E2E_OUT .. "/MainMenuWide.tga")
    Click(400, 240)                                  -- Play
    Check(InRoom("Kennel1"), "Play is hit in the wide window")
    Click(680, 510)                                  -- the next kitten: off centre, where bars matter
    Click(400, 510)                                  -- Choose
    Check(InRoom("Kennel2"), "Choose is hit in the wide window")
    PostKey(267)                                     -- F11
    Check(WaitFor(function() return GetAppWidth() ~= 1000 end, "full screen"), "F11 makes the window full screen")
    print(string.format("E2E full screen %dx%d", GetAppWidth(), GetAppHeight()))
    for _, key in ipairs({string.byte("Pim", 1, -1)}) do PostKey(key) Wait(1) end
    PostKey(13)
    Check(InRoom("Kennel3"), "the name is taken in full screen")
    PostKey(0x1000000D)                              -- Alt+Enter
    Check(WaitFor(function() return GetAppWidth() == 1000 and GetAppHeight() == 400 end, "the window back"),
          "Alt+Enter brings back the 1000x400 window")
    Click(400, 520)                                  -- Go Home
    Check(InRoom("House"), "Go Home is hit")
    Wait(20)
    Check(GetPetBreed() == "Abyssinian", "the second kitten came home: " .. tostring(GetPetBreed()))
    Click(710, 560)                                  -- the house's menu
    Click(400, 355)                                  -- its Quit
    Wait(10)
    print("E2E quitting")
    Click(310, 375)                                  -- Yes
end

local function Again()
    InRoom("MainMenu")
    print(string.format("E2E opened at %dx%d", GetAppWidth(), GetAppHeight()))
    Click(400, 480)                                  -- Quit
    Wait(10)
    print("E2E quitting")
    Click(310, 375)                                  -- Yes
end

local script = coroutine.create(E2E_PHASE == "again" and Again or First)

function VornDriverFrame()
    if coroutine.status(script) ~= "suspended" then return end
    local ok, message = coroutine.resume(script)
    if not ok then
        print("E2E FAIL driver: " .. tostring(message))
        _G.Quit()
    end
end
