// SPDX-License-Identifier: MIT
// One conversation with each program, turn by turn: what the program writes,
// then what is typed in answer (nothing after the last turn). The bytes are
// those of the dialogue tests beside each program's source (NAME_test.cpp).
export const conversations = {
  fourfunction: [
    [
      'Welche Rechenoperation möchten sie durchführen? \n+, -, /, * - Bitte geben Sie das Zeichen ein: \n',
      '*\n',
    ],
    ['Bitte geben sich 2 Zahlen ein!\nnum 1: ', '1.5\n'],
    ['num 2: ', '-2\n'],
    ['1.50 * -2.00 = -3.00 \n'],
  ],
  progelement: [
    ['Hello to your n-th Term calculation!\nEnter start value: ', '2\n'],
    ['Enter the distance between the values: ', '3\n'],
    ['Enter the number of calculations: ', '4\n'],
    ['\nThe n-th term is: 11\n'],
  ],
  progtotal: [
    ['Sum of Arithmetic Sequence!\na1:', '1\n'],
    ['d:', '1\n'],
    ['n:', '10\n'],
    ['Sn := 55\n'],
  ],
  digitorder: [
    ['Geben Sie eine dreistellige Zahl ein: \n', '123\n'],
    ['first: 1\nsecond: 2\nthird: 3\nASCENDING\n'],
  ],
  digitmirror: [
    ['Bitte geben sie eine dreistellige Zahl ein: \n', '123\n'],
    ['units: 3\ntens: 2\nhundreds 1\nThe reverse number is: 321\n'],
  ],
  triequal: [
    ['EQUAL or NOT EQUAL\nValue 1: ', '3\n'],
    ['Value 2: ', '03\n'],
    ['Value 3: ', '0x3\n'],
    ['Auswertung: 1\n3 and 3 and 3 are equal\n'],
  ],
  pairextremes: [
    ['Finding MAX and MIN between 2 number\nPlease enter your first float number: ', '1.5\n'],
    ['Please enter your second float number: ', '2.25\n'],
    ['1.500 - num1 is the MIN-number.\n2.250 - num2 is the MAX-number.\n'],
  ],
  trioextremes: [
    ['Enter first nubmer: ', '4\n'],
    ['Enter second nubmer: ', '-9\n'],
    ['Enter third nubmer: ', '6\n'],
    ['MAXIMUM between 3 numbers = 6\nMINIMUM between 3 numbers = -9\n'],
  ],
  signum: [['Please enter a number: \n', '-7\n'], ['-1']],
  scoreremark: [['Enter your grade: ', '65\n'], ['Grade: 65\nNot bad ...\n']],
  letterband: [
    ['Enter your grade (A-F): ', 'C\n'],
    ['You have a score within a range of 70-79 point.\n'],
  ],
  passmark: [['\nBitte geben Sie einen Wert ein: ', '75\n'], ['\nCongratulations!\n\n']],
};
