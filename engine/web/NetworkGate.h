#pragma once

namespace ash::web {

// The process-wide switch for traffic leaving the machine: off when the program was started with
// --offline or the player turned online features off. Every client checks it before a transfer.
class NetworkGate {
public:
    static bool Allowed() { return !forcedOffline_ && onlineFeatures_; }
    static void SetForcedOffline(bool on) { forcedOffline_ = on; }
    static void SetOnlineFeatures(bool on) { onlineFeatures_ = on; }
    static bool forcedOffline() { return forcedOffline_; }

private:
    static inline bool forcedOffline_ = false;
    static inline bool onlineFeatures_ = true;
};

}  // namespace ash::web
