// Real sound: the note queue played through the machine's audio device.
#pragma once

namespace plat {

// Opens the audio device once, at start-up, and routes the note queue to it.
// False when this build has no audio library or no device can be opened (a
// server, CI, a remote login): the queue then keeps its times in silence.
// Never prints anything.
bool StartAudio();
// Lets the last scheduled note reach the device, then closes it; the queue is
// silent from then on. Safe to call when StartAudio failed or was never called.
void StopAudio();
bool AudioRunning();
// Whether this build can play sound at all.
bool AudioBuiltIn();

}  // namespace plat
