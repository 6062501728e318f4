// Zalt extensions
//
// Every file ending in ".js" in this folder runs when Zalt starts, and again whenever a file
// here changes. Through the object "zalt" a script adds its own variables, units and functions
// to every document. What a script writes with log(...), and any error it meets, is shown in
// the Extensions pane of the preferences.
//
// This file is an example: change it as you like. If you delete it, Zalt writes it again.

// A variable: try "phi * 10".
zalt.setVariable("phi", 1.618033988749895);

// A unit: try "1 km in football fields" or "3 football fields in yards".
// "phrases" are the words that name the unit, separated by commas; "ratio" and "baseUnitId"
// say what one of it is worth (here 91.44 metres); in "format", %@ stands for the number.
zalt.addUnit({
    id: "football_field",
    phrases: "football field,football fields",
    baseUnitId: "m",
    ratio: 91.44,
    format: "%@ football fields"
});

// A function: try "hypot 3 4".
// It receives the numbers written after its name as a list of objects, each with "double"
// (the number) and "unitId" (its unit, when it has one). It returns a number, or an object
// with "double" and "unitId".
zalt.addFunction({ id: "hypot", phrases: "hypot,hypotenuse" }, function (values) {
    var sum = 0;
    for (var i = 0; i < values.length; i++) {
        sum += values[i].double * values[i].double;
    }
    return Math.sqrt(sum);
});

log("Ready: phi, football fields and hypot.");
