#pragma once
// What a gun hands its recoil to when it fires: the first-person look of the local player (it lives above
// the weapons layer, implements this and is found on the wielder's scene object by this type). Bots and
// remote copies have none and get no recoil.

namespace zt {

class RecoilReceiver {
  public:
    virtual ~RecoilReceiver() = default;
    /// One shot's kick, in the look's units (vertical and horizontal).
    virtual void addRecoil(float vertical, float horizontal) = 0;
};

}  // namespace zt
