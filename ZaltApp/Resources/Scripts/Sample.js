// Zalt extensions
//
// Every file ending in .js in this folder (and in folders below it) is run when Zalt starts and
// again whenever a file here changes. Scripts add to the calculator through the global object
// "zalt"; what they add is available in every line. Text passed to log("...") and script errors
// appear under Preferences > Extensions.
//
// Edit this file freely, or add files of your own next to it. Delete it to get this example back.

// A unit: "3 smoots in m". The ratio converts one smoot into the base unit.
zalt.addUnit({
    id: "smoot",
    phrases: "smoot,smoots",
    baseUnitId: "m",
    ratio: 1.7018,
    format: "%@ smoot"
});

// A variable, usable in any line: "golden * 10".
zalt.setVariable("golden", (1 + Math.sqrt(5)) / 2);

// A function: "hypot 3 4". It receives one array with an object per argument, each with
// "double" (the number) and "unitId" (its unit, when it has one), and returns a number or such
// an object.
zalt.addFunction({ id: "hypot", phrases: "hypot" }, function (args) {
    var sum = 0;
    for (var i = 0; i < args.length; i++) {
        if (typeof args[i].double !== "number")
            return undefined;
        sum += args[i].double * args[i].double;
    }
    var result = { double: Math.sqrt(sum) };
    if (args.length > 0 && args[0].unitId)
        result.unitId = args[0].unitId;
    return result;
});
