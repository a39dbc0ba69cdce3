#pragma once
// The toolkit's inspection class: class-level operations only, no state. Every reference
// returned is borrowed from the current release scope; a null element gives each
// operation's failure result.

#include <sys/types.h>

#include "platform/Accessibility.h"

class UIElementUtilities {
 public:
  UIElementUtilities() = delete;

  // --- attribute access ---

  // The value, only when the element lists the attribute (the names are asked anew every
  // call); null otherwise or when the read fails.
  static platform::Object* valueOfAttribute_ofUIElement(const platform::String* attribute,
                                                        platform::Element* element);
  static platform::Array* attributeNamesOfUIElement(platform::Element* element);
  static platform::Array* actionNamesOfUIElement(platform::Element* element);
  static platform::String* descriptionOfAction_ofUIElement(const platform::String* action,
                                                           platform::Element* element);
  static void performAction_ofUIElement(const platform::String* action, platform::Element* element);
  // 0 on failure.
  static pid_t processIdentifierOfUIElement(platform::Element* element);
  static platform::Object* titleOfUIElement(platform::Element* element);
  static platform::Object* roleOfUIElement(platform::Element* element);
  static platform::Element* parentOfUIElement(platform::Element* element);
  static bool isApplicationUIElement(platform::Element* element);
  static bool canSetAttribute_ofUIElement(const platform::String* attribute, platform::Element* element);

  // --- inspection descriptions and value editing ---

  static platform::String* stringDescriptionOfUIElement(platform::Element* element);
  static platform::String* descriptionForUIElement_attribute_beingVerbose(platform::Element* element,
                                                                          const platform::String* attribute,
                                                                          bool verbose);
  static platform::String* descriptionOfValue_beingVerbose(const platform::Object* value, bool verbose);
  static platform::String* stringDescriptionOfAXValue_beingVerbose(const platform::Object* value, bool verbose);
  static platform::Array* lineageOfUIElement(platform::Element* element);
  static platform::String* lineageDescriptionOfUIElement(platform::Element* element);
  static platform::String* descriptionOfAXDescriptionOfUIElement(platform::Element* element);
  static void setStringValue_forAttribute_ofUIElement(const platform::String* text,
                                                      const platform::String* attribute,
                                                      platform::Element* element);

  // --- geometry ---

  // Bottom-left coordinates; the zero rectangle when "AXPosition" or "AXSize" is missing.
  static platform::CGRect frameOfUIElement(platform::Element* element);
  // Converts between top-left and bottom-left coordinates by the first screen's top edge.
  static platform::CGRect flippedScreenBounds(platform::CGRect rect);
  // Bottom-left to top-left by the last screen that holds the point; (0, 0) on no screen.
  static platform::CGPoint carbonScreenPointFromCocoaScreenPoint(platform::CGPoint point);
};

// "No Description".
extern platform::String* const UIElementUtilitiesNoDescription;
