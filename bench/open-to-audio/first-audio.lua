-- Prints the time from the start of the file's load to the first advance of its playing
-- position (the first audio frame played), in milliseconds, then quits.
local started = nil
mp.register_event("start-file", function() started = mp.get_time() end)
mp.observe_property("time-pos", "number", function(_, pos)
    if started and pos and pos > 0 then
        print(string.format("open-to-audio %.3f", (mp.get_time() - started) * 1000))
        started = nil
        mp.command("quit")
    end
end)
