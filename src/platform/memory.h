// How the process's heap gives memory back.
#pragma once

namespace brenfold::platform {

// Makes large blocks go back to the system as soon as they are freed, from whichever
// thread made them. A run builds and drops lists of tens of megabytes on several threads
// in turn (a huge folder's names and sort keys, then the found list); kept for reuse, the
// dropped ones would add to the peak instead of being reused. Called once at start-up;
// it changes nothing where the platform's heap does this already.
void ReturnLargeBlocksAtOnce();

// Hands what was freed in the middle of the heap back to the system, where the heap keeps it
// for later use otherwise: a box that grows as big lists are let go then grows into the room
// they had instead of adding to the peak.
void GiveBackFreedMemory();

}  // namespace brenfold::platform
