-- Prints the time from the start of the file's load to the first advance of its playing
-- position (the first audio frame played), in milliseconds, then quits. With
-- --script-opts=first-audio-loads=N it opens the same file N times in a row in this one process
-- (as a running player opens its next song), printing one figure a load, then quits.
local loads = tonumber(mp.get_opt("first-audio-loads") or "1") or 1
local started = nil
local loaded = false
mp.register_event("start-file", function()
    started = mp.get_time()
    loaded = false
end)
-- A position seen before this load's file is open belongs to the one before.
mp.register_event("file-loaded", function() loaded = true end)
mp.observe_property("time-pos", "number", function(_, pos)
    if started and loaded and pos and pos > 0 then
        print(string.format("open-to-audio %.3f", (mp.get_time() - started) * 1000))
        started = nil
        loads = loads - 1
        if loads > 0 then
            mp.commandv("loadfile", mp.get_property("path"), "replace")
        else
            mp.command("quit")
        end
    end
end)
