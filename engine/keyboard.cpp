// The engine's keyboard: a table of held keys and a buffer of typed characters.
#include "debug_log.h"
#include "windx.h"

uint8_t WinDX::IsKeyDown(int key) const { return keyState[static_cast<uint8_t>(key)]; }

// The buffer is read last in, first out: the most recent character comes out first.
int WinDX::NextKey() {
    if (keyCount < 1) return 0;
    --keyCount;
    return keyBuffer[keyCount];
}

void WinDX::AddKey(char character) {
    if (keyCount >= KEY_BUFFER_SIZE) {
        DebugLog.Write("WinDX: Keyboard buffer overflow.\n", "");
        return;
    }
    keyBuffer[keyCount++] = static_cast<uint8_t>(character);
}
