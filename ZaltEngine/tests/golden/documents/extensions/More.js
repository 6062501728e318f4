// Fixture for the golden document "extensions", beside the sample script (Default.js).

// A function that gives back a value with a unit. Scripts get the numbers as they were written:
// converting units is up to the script.
zalt.addFunction({ id: "circle_area", phrases: "circle area,disc area" }, function (values) {
    var radius = values[0].double;
    if (values[0].unitId === "km") {
        radius *= 1000;
    }
    return { double: Math.PI * radius * radius, unitId: "m2" };
});

// A variable that holds a value with a unit, and a unit without a base unit: it is found in
// lines and shown in its format, but no conversion leads to or from it.
zalt.setVariable("marathon", { double: 42.195, unitId: "km" });
zalt.addUnit({ id: "bogus", phrases: "bogus,boguses", format: "%@ bogus" });

// A function that gives back no number: its lines show nothing.
zalt.addFunction({ id: "shout", phrases: "shout" }, function (values) {
    return "no number";
});

// What a script defines before it fails stays defined; the rest is never run.
zalt.setVariable("tip_rate", 0.15);
undefinedHelper();
zalt.setVariable("never_set", 1);
