/*
 * Protected constructors leave building plain listeners to these factories, each passing its new
 * object to createAutoreleased.
 */
#include "felt/event/EventListener.h"

namespace felt {

TouchListener* TouchListener::create() { return createAutoreleased(new TouchListener); }

KeyListener* KeyListener::create() { return createAutoreleased(new KeyListener); }

MouseListener* MouseListener::create() { return createAutoreleased(new MouseListener); }

}  // namespace felt
