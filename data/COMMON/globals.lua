-- Tuning numbers of the house, the pets and the toys.  The host reads some
-- of them by name (the pet room's mouse thresholds, the camera, the tweak
-- blend, every `physics` value); the rest belong to the pet scripts.  All
-- lengths are metres, all times seconds unless a name says otherwise.

globals = {
    -- The pet room's mouse handling (pixels, milliseconds).
    MIN_PUSH_DISTANCE = 20.0,
    MAX_POKE_DISTANCE = 5.0,
    MIN_PETTING_SWIPE = 10.0,
    PETTING_TIMEOUT = 900,
    -- How far in front of the camera a dragged toy hangs.
    TOY_DRAG_Z_DISTANCE = 1.2,

    camera = { field_of_view = 60, near_clip = 0.1, far_clip = 50 },

    -- The tweak bone: radians per second, the quaternion tolerance and the
    -- largest distance from the animated pose it may bend to.
    TWEAK_BLEND_QUATERNION_ANGULAR_VELOCITY = 2.5,
    TWEAK_BLEND_EPSILON = 0.001,
    TWEAK_BLEND_MAX_SLERP = 0.6,

    -- Seconds of play between the house's saves of the pet.
    PET_SAVE_INTERVAL = 180,

    -- Gains that rise from the cat as text: how much of a need counts as
    -- news, how far above the cat's feet (metres) the text starts, how far
    -- (pixels) and how fast (pixels a second) it rises.
    RISE = { STEP = 3, ABOVE_CAT = 0.25, PIXELS = 40, SPEED = 35, POINT_SIZE = 16 },

    -- Where the menu rooms show the registered pet.
    preview_offset = { x = 0.0, y = 0.0, z = 0.0 },

    -- A kitten just adopted: its money and its needs.
    NEW_PET = {
        money = 100,
        needs = { hunger = 30, energy = 80, fun = 60, affection = 50, cleanliness = 90 },
    },

    -- Needs run from 0 to 100.  Hunger grows; the others are "how well off"
    -- and fall.  Rates are points per second of house time.
    NEEDS = {
        hunger_rate = 0.08,
        energy_awake_rate = 0.05,
        energy_sleep_rate = 0.6,
        fun_rate = 0.07,
        affection_rate = 0.05,
        cleanliness_rate = 0.02,
        -- What care gives.
        petting_affection_per_second = 6.0,
        treat_hunger = 12, treat_affection = 8,
        meal_hunger_per_second = 8.0,
        drink_hunger_per_second = 2.0,
        play_fun_per_second = 5.0,
        chase_fun = 12,
        groom_cleanliness_per_second = 1.0,
        brush_per_stroke = 6, bath_per_stroke = 10,
        -- Each shampoo stroke leaves lather (up to lather_max strokes'
        -- worth); the shower's next stroke rinses it all off for more.
        lather_max = 5, shower_per_stroke = 3, rinse_per_lather = 4,
        poke_affection = -3, push_affection = -5, annoyed_affection = -4, spray_affection = -6,
    },

    -- The pet's choices: how long each activity holds once chosen (min and
    -- max seconds) and how much chance weighs against need.
    AI = {
        RANDOM_WEIGHT = 12,
        ATTENTION_RADIUS = 3.2,      -- metres from the player's spot on the floor
        WALK_SPEED = 0.45, TROT_SPEED = 0.9, RUN_SPEED = 1.6,
        WALK_SAMPLES = 12,
        CLOSE_ENOUGH = 0.25,         -- a walk ending this near counts as arrived
        PET_ANNOY_DELAY = 2.0,       -- seconds of disliked petting, times patience
        STARTLE_TIME = 1.2, STUMBLE_TIME = 1.0, PUSH_SLIDE = 0.25,
        HOLD = {
            IDLE = {3, 6}, WANDER = {4, 9}, SIT = {6, 12}, LIE = {8, 16},
            SLEEP = {20, 40}, GROOM = {5, 9}, EAT = {5, 8}, DRINK = {3, 5},
            PLAY = {6, 10}, COME = {6, 10}, STRETCH = {2, 2}, YAWN = {1.5, 1.5}, FLEE = {4, 4},
        },
        HOLD_OTHER = {3, 6},         -- an activity without a hold of its own
        HOLD_TREAT = 60,             -- going for a treat on the floor, at most
        HOLD_CHASE = 30,             -- running after the ball, at most
        HOLD_WATCH = 15,             -- watching the batted ball roll
        OVERSTAY = 60,               -- an activity held by a need gives up after this
        SETTLE_CLIP = 1.2,           -- from sitting (lying) down to the pose held
        WALK_SLACK = 3.0,            -- a walk's time beyond its length at its speed (the turn)
        -- Seconds each reaction takes over; a stroke's reaction lasts while
        -- the stroke does (HELD) and settles for SETTLE once the hand leaves.
        REACT = {
            WakeUp = 1.5, Eat = 2.0, Pounce = 1.2, Hiss = 1.33, Meow = 1.0,
            HELD = 3600, SETTLE = 1.0, SETTLE_IF_LONGER = 2.0,
        },
        HISS_BELOW = -0.5,           -- a touch liked less than this is hissed at
        -- The disliked touch is borne PET_ANNOY_DELAY times
        -- (PATIENCE_BASE + PATIENCE * patience) times (1 + LIKE * like).
        PATIENCE_BASE = 0.5, PATIENCE = 2, LIKE = 0.5,
        TOY_LIKE = 0.5,              -- a toy the breed does not name
        -- The ball: the pounce's bat comes this many seconds later and
        -- sends it off at this speed (metres per second, forward and up);
        -- after this many bats the cat has had enough.
        BAT_DELAY = 1.0, BAT_SPEED = 1.2, BAT_LIFT = 1.0, BATS = 2,
        FLEE_TRIES = 6,              -- spots weighed for running off
        -- How fast (radians per second) the cat turns to look at a poke,
        -- and up at a toy the player takes.
        LOOK_TURN = 4.0, LOOK_UP_TURN = 3.0,
        -- The head (the neck, for the chin) leans into a stroking hand, in
        -- degrees; how fast it blends in and the bounds of that speed.
        LEAN_HEAD = 14, LEAN_CHIN = -18, LEAN_BLEND = 1.0, LEAN_BLEND_MIN = 0.5, LEAN_BLEND_MAX = 2.0,
        DT_MAX = 1.0,                -- seconds: a stalled clock counts at most this much
        CLIP_BLEND = 0.3,            -- seconds a new clip takes to blend in
        TEMPERAMENT = 0.5,           -- a trait the breed does not give
        -- The scores the choice weighs: a base, and weights on needs
        -- (0..100) and temperament (0..1).
        SCORE = {
            IDLE = { base = 15 },
            SIT = { base = 18, calm = 20, tired = 0.15 },
            LIE = { base = 8, tired = 0.45 },
            -- sleepy once tiredness passes tired_from; sleeps on until
            -- energy reaches wake_at
            SLEEP = { tired_from = 45, tired = 1.3, rested = 0.2, wake_at = 95 },
            WANDER = { base = 12, active = 25, energy = 0.1 },
            GROOM = { base = 5, dirt = 0.6, tidy_base = 0.5 },
            -- wants a meal once hunger passes hungry_from; at the bowl it
            -- eats on until hunger is down to full_at
            EAT = { hungry_from = 35, hunger = 0.9, appetite = 0.6, full_at = 2 },
            DRINK = { base = 4, hunger = 0.35 },
            PLAY = { active_base = 0.4, toy_base = 0.6, toy_like = 0.4 },
            COME = { social_base = 0.3 },
            STRETCH = { base = 3, woke = 60 },
            YAWN = { base = 2, tired = 0.1 },
        },
    },

    -- How the cat walks round the furniture (metres): the margin it keeps
    -- from a footprint; the slack that lets a line grazing a corner it walks
    -- round count as clear; how much less than the margin it keeps by a box
    -- it stands or ends beside; passes to move a goal out from under the
    -- furniture; what a spot out of the picture costs against a longer way.
    PATHS = {
        margin = 0.3, slack = 0.05, beside = 0.01, clear_passes = 4, unseen_cost = 10,
        spot_tries = 24, spot_margin = 0.25,
    },

    -- Where the cat is seen whole on the screen (pixels of the 800x600
    -- room): inside the sides, under the top bars and above the buttons'
    -- row; its head stands cat_height metres above its feet.
    SIGHT = {
        left = 60, right = 740, top = 110, bottom = 500, cat_height = 0.35, search_steps = 20,
    },
}

-- Toy physics (read by name on every step).  The floor is the grass: toys
-- rest with their origin on it.
physics = {
    gravity = 9.8,
    velocity_epsilon = 0.03,
    grass = { height = 0.0, elasticity = 0.85, rolling_friction = 1.0 },
    fence = { elasticity = 0.6 },
    -- The throw: the drag's velocity is in metres per millisecond; z goes
    -- away from the camera, which looks toward -z in every room.
    scale_initial_velocity = { x = 900, y = 700, z = -700 },
    min_z_initial_velocity = 1.2,
    max_initial_velocity = 5.5,
    toy = {
        Default = { elasticity = 0.55, min_apex_height = 0.06, min_velocity = 0.05, lift = 0,
                    rolling_friction = 0.9, initial_angular_velocity = 540, radius = 0.06 },
        Ball = { elasticity = 0.7, min_apex_height = 0.05, min_velocity = 0.05, lift = 0,
                 rolling_friction = 0.6, initial_angular_velocity = 720 },
        Treat = { elasticity = 0.1, min_apex_height = 0.1, min_velocity = 0.1, lift = 0,
                  rolling_friction = 4.0, initial_angular_velocity = 180 },
        Frisbee = { grab_tilt = 20 },
    },
    -- The fence of the room the house shows; set from the house's rooms on
    -- every room change.
    yard = {},
}

-- The cat's bones mapped to the body parts the reactions know.
bones = {
    root = "Back", pelvis = "Back", spine = "Back", chest = "Belly",
    neck = "Chin", head = "Head", jaw = "Chin",
    ear_l = "Head", ear_r = "Head", eye_l = "Head", eye_r = "Head",
    tail1 = "Tail", tail2 = "Tail", tail3 = "Tail", tail4 = "Tail", tail5 = "Tail", tail6 = "Tail",
}
for _, side in ipairs({"l", "r"}) do
    for _, piece in ipairs({"upper", "lower", "foot", "paw"}) do
        bones["front_" .. piece .. "_" .. side] = "Legs"
        bones["back_" .. piece .. "_" .. side] = "Legs"
    end
end
